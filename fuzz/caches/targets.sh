# waveform files (".mwf"): header, peaks and tiles (seeds: written files of one and two channels)
fuzz_target waveform_file --seeds fuzz/caches/seeds -max_len=40000
# shot files (".sht"): header and shot picking (seeds: a written file of three records)
fuzz_target shot_file --seeds fuzz/caches/shot-seeds -max_len=4096
