# spread records (seeds: records written by the spread round-trip tests)
fuzz_target spread --seeds fuzz/spread/seeds -max_len=65536
