# PDF files (seeds: small pages of paths, clips, images and text written by Qt)
fuzz_target pdf_import --seeds fuzz/pdfimport/seeds/pdf_import -max_len=65536
# PDF files imported into a new drawing by the program's importer (the same seeds)
fuzz_target pdf_importer --seeds fuzz/pdfimport/seeds/pdf_import -max_len=65536
