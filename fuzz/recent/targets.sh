# the recent-file list "recent.dat": read, written back and read again
fuzz_target recent --seeds fuzz/recent/seeds -max_len=8192
