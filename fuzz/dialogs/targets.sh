# texts typed into a unit edit, read in every unit and stored in every value kind
fuzz_target dialogs_measure --seeds fuzz/dialogs/seeds -max_len=256
# compressed thumbnail records: deflated packed DIBs and metafile bits
fuzz_target dialogs_thumbnail --seeds fuzz/dialogs/thumbnail-seeds -max_len=4096
# style items of another program's gallery: effects, a flag, a value and a picture
fuzz_target dialogs_style_items --seeds fuzz/dialogs/style-item-seeds -max_len=8192
