# PDF files (seeds: small pages of paths, clips, images and text written by Qt)
fuzz_target pdf_import --seeds fuzz/pdfimport/seeds/pdf_import -max_len=65536
