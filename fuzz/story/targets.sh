# a story's record: read, laid out, written back and read again
fuzz_target story_record --prepare fuzz_story_seeds -max_len=16384
# native and plain text: imported, laid out and exported again
fuzz_target story_native --prepare fuzz_story_seeds -max_len=16384
