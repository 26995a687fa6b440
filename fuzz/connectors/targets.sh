# connector and dimension-line records (seeds: every router kind, glued in a group, written by the seed program)
fuzz_target connectors --prepare fuzz_connectors_seeds -max_len=16384
