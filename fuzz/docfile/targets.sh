# block-compressed streams: read through, seek about, measure
fuzz_target docfile_blocks --seeds fuzz/docfile/seeds/blocks -max_len=65536
# property-set streams: read, then written back and read again
fuzz_target docfile_propset --seeds fuzz/docfile/seeds/propset -max_len=16384
# whole documents: compound files through the document's reader, then written again
fuzz_target docfile_document --prepare fuzz_docfile_document_seeds -max_len=65536
