# older fill styles, inks, line ends, line styles, shadows, the field/record database, character attributes and rich text (seeds: one record of each kind written by the seed program)
fuzz_target oldstyles --seeds fuzz/oldstyles/kept --prepare fuzz_oldstyles_seeds -max_len=8192
