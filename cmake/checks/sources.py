"""The source files the build's checks read, in a stable order."""
import os


def source_files(top, suffixes):
    """Every file under top whose name ends with one of suffixes, folder by
    folder in name order."""
    for folder, dirs, files in os.walk(top):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(suffixes):
                yield os.path.join(folder, name)
