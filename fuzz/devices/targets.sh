# The video capture backend over a device whose every answer the fuzzer writes
fuzz_target devices_v4l2 -max_len=8192
