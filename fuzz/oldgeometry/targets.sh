# older-library records (seeds: one record of each kind written by the seed program)
fuzz_target oldgeometry --prepare fuzz_oldgeometry_seeds -max_len=8192
