# The video capture backend over a device whose every answer the fuzzer writes
fuzz_target devices_v4l2 -max_len=8192
# A disc reader's answers about a table of contents, turned into the CD device's tracks
fuzz_target devices_cd_toc -max_len=512
# A DV deck's AV/C answers and streamed frames, every one from outside
fuzz_target devices_dv1394 -max_len=4096
