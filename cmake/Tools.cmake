# Command-line tools built on the shared code.
