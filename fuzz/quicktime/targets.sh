# movie files: opened, samples read, a frame drawn and the sound converted
fuzz_target quicktime --prepare fuzz_quicktime_seeds -max_len=65536
