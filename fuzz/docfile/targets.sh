# block-compressed streams: read through, seek about, measure
fuzz_target docfile_blocks --seeds fuzz/docfile/seeds/blocks -max_len=65536
# property-set streams: read, then written back and read again
fuzz_target docfile_propset --seeds fuzz/docfile/seeds/propset -max_len=16384
# imploded streams: expanded in pieces of every size
fuzz_target docfile_explode --seeds fuzz/docfile/seeds/explode -max_len=4096
# whole documents: compound files through the document's reader, then written again
fuzz_target docfile_document --prepare fuzz_docfile_document_seeds -max_len=65536
