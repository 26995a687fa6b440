# palette files: read, written back and read again (seeds: palettes of every
# colour kind that the palette tests write)
fuzz_target palette --seeds fuzz/palette/seeds -max_len=16384
