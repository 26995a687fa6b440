# Engine bitmaps read from archives, in place and by reference
fuzz_target engine_bitmap --seeds fuzz/engine/corpus/bitmap
