# gradient mesh streams, fill and transparency evaluator objects (seeds: one of each kind
# written by the seed program; the first byte modulo 3 chooses the reader)
fuzz_target raster --prepare fuzz_raster_seeds --seeds fuzz/raster/seeds/raster -max_len=8192
# .bmp files, metafiles with and without the placeable header, enhanced metafiles and
# the outline tracer (the first byte modulo 5 chooses)
fuzz_target graphic_files --seeds fuzz/raster/seeds/graphic_files -max_len=4096
