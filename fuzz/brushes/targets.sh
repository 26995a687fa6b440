# brush files (first byte even) and documents' brush tables (odd): read,
# written back and read again (seeds: a preset brush and a table of two)
fuzz_target brushes --seeds fuzz/brushes/seeds -max_len=65536
