# Windows and enhanced metafile bits imported as drawing objects
fuzz_target import_metafile --seeds fuzz/gdi/corpus/metafile -max_len=65536
# the program's selection formats as Paste reads them (first byte: 1 positional)
fuzz_target paste_selection --seeds fuzz/importexport/kept --prepare fuzz_paste_selection_seeds -max_len=16384
# random names, links and texts through the web page writer, checked with libxml2's HTML parser
fuzz_target web_page -max_len=4096
# what other programs drop on the view (DIB, transparent DIB, metafiles, file list), each input as every format
fuzz_target drop_readers --seeds fuzz/gdi/corpus/metafile --prepare fuzz_drop_readers_seeds -max_len=65536
# run-length coded BMP pictures, 8 and 4 bits (first bytes: kind, width, height; seeds: pictures the toolkit wrote)
fuzz_target run_length_bmp --seeds fuzz/importexport/rle-seeds -max_len=8192
