# times, frames and values pasted into the export sheet's and the pages' fields
fuzz_target ui_texts --seeds fuzz/ui/seeds -max_len=128
