# Windows and enhanced metafile bits imported as drawing objects
fuzz_target import_metafile --seeds fuzz/gdi/corpus/metafile -max_len=65536
