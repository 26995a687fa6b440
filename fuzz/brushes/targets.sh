# brush files (first byte even) and documents' brush tables (odd): read,
# written back and read again (seeds: brushes and tables written by the seed
# program, and inputs that found faults)
fuzz_target brushes --seeds fuzz/brushes/seeds --prepare fuzz_brushes_seeds -max_len=65536
