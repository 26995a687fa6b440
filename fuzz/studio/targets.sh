# studio layout files: read by the dock farm; one that loads is laid out,
# saved, read again and must save the same bytes (seeds: layouts of the
# farm's five panes, docked, collapsed, hidden and floating)
fuzz_target studio --seeds fuzz/studio/seeds -max_len=4096
