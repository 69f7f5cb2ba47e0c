// Keeps the shared tools library non-empty.
