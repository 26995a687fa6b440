# gradient mesh streams and fill evaluator objects (seeds: one of each kind
# written by the seed program; the first byte chooses the reader)
fuzz_target raster --prepare fuzz_raster_seeds -max_len=8192
