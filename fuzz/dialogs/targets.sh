# texts typed into a unit edit, read in every unit and stored in every value kind
fuzz_target dialogs_measure --seeds fuzz/dialogs/seeds -max_len=256
