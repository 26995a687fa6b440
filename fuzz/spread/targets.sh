# spread records (seeds: records written by the spread round-trip tests, and
# inputs that found faults).
fuzz_target spread --seeds fuzz/spread/seeds -max_len=65536
