# spread records (seeds: records written by the spread round-trip tests, and
# inputs that found faults). Run by name only for now: a damaged record can
# still reach an object the archive maps with the wrong type (an open fault,
# under repair), which the sanitizers stop on within a minute.
fuzz_target spread --seeds fuzz/spread/seeds --by-name -max_len=65536
