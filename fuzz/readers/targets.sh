# AVI files (ffmpeg's: OpenDML and idx1 indexes, motion JPEG with PCM, DV)
fuzz_target readers_avi --seeds fuzz/readers/seeds/avi -max_len=65536
# JPEG files (4:2:0, 4:4:4, grey, progressive, restart markers)
fuzz_target readers_jpeg --seeds fuzz/readers/seeds/jpeg -max_len=32768
# "stv" image lists of 8-, 24- and 32-bit PNG images
fuzz_target readers_imagelist --prepare fuzz_readers_imagelist_seeds -max_len=32768
# Still pictures (PNG with alpha, 24 and 8 bits, GIF, TIFF, JPEG, BMP) through the
# still-image reader
fuzz_target readers_still --prepare fuzz_readers_still_seeds -max_len=16384
# Media files (WAV, AVI, MPEG, ASF, MP3; the first byte chooses the extension)
# through the reading graphs, the media detector, the Windows Media reader and
# the MPEG parser library
fuzz_target readers_media --seeds fuzz/readers/seeds/media -max_len=16384
# The MPEG index cache's map files (schema 2 and schema 1)
fuzz_target readers_mpeg_map --seeds fuzz/readers/seeds/mpegmap -max_len=4096
# The MPEG parser library's index files over a small program stream
fuzz_target readers_mpeg_index --seeds fuzz/readers/seeds/mpegindex -max_len=1024
