# the animation preview record: read, written back and read again
fuzz_target animation --seeds fuzz/animation/seeds -max_len=16384
