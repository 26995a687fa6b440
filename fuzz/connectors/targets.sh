# connector and dimension-line records (seeds: every router kind, glued in a
# group, written by the seed program; and inputs that found faults).
fuzz_target connectors --seeds fuzz/connectors/seeds --prepare fuzz_connectors_seeds -max_len=16384
