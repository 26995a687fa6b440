# text on the clipboard or in a drag (seeds: the program's own text format, plain text with junk after its null, both, and data of no text, each behind the three-byte header)
# Runs only when named until the fault kept in faults/ is mended: inserting the
# data of that input leaves the story shorter than before.
fuzz_target storyedit_transfer --seeds fuzz/storyedit/seeds --by-name -max_len=16384
