# The video capture backend over a device whose every answer the fuzzer writes
fuzz_target devices_v4l2 -max_len=8192
# A disc reader's answers about a table of contents, turned into the CD device's tracks
fuzz_target devices_cd_toc -max_len=512
