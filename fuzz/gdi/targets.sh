# Windows and enhanced metafile bits, played and converted
fuzz_target metafile --seeds fuzz/gdi/corpus/metafile
# .bmp files and packed DIBs
fuzz_target bmp --seeds fuzz/gdi/corpus/bmp
