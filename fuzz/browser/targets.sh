# design template files read into a set, then cloned, written back, searched and merged (seeds: small sets of every section)
fuzz_target wizard_templates --seeds fuzz/browser/seeds/wizard_templates -max_len=16384 -dict=fuzz/browser/wizard_templates.dict
# documents and PDF files read into album items as the browsers list them (seeds: a one-page PDF and whole documents the document seed maker writes)
fuzz_target album_item --seeds fuzz/browser/seeds/album_item --prepare fuzz_docfile_document_seeds -max_len=65536
# wizard files: the "Database" stream read as the data wizard reads it, its questions walked (seeds: wizard files the tests write)
fuzz_target wizard_file --seeds fuzz/browser/seeds/wizard_file -max_len=16384
# font map files read whole or not at all, and written back (seeds: a map of two faces and an empty one)
fuzz_target font_map --seeds fuzz/browser/seeds/font_map -max_len=4096
# stored shell item lists checked, measured and read for their path (seeds: a folder's list, two items, a damaged one)
fuzz_target item_list --seeds fuzz/browser/seeds/item_list -max_len=2048
