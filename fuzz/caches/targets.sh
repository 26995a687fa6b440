# waveform files (".mwf"): header, peaks and tiles (seeds: written files of one and two channels)
fuzz_target waveform_file --seeds fuzz/caches/seeds -max_len=40000
