# text on the clipboard or in a drag (seeds: the program's own text format, plain text with junk after its null, both, and data of no text, each behind the three-byte header; and own-format data whose paragraph holds a null)
fuzz_target storyedit_transfer --seeds fuzz/storyedit/seeds -max_len=16384
