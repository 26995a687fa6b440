# gradient mesh streams, fill and transparency evaluator objects (seeds: one of each kind
# written by the seed program; the first byte modulo 3 chooses the reader)
fuzz_target raster --prepare fuzz_raster_seeds -max_len=8192
