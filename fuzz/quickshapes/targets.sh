# QuickShape records (seeds: every kind and class written by the seed program)
fuzz_target quickshapes --prepare fuzz_quickshapes_seeds -max_len=4096
