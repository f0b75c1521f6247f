// Returns the constant 1 and has no other effect.
int lumoraPlaceholder() { return 1; }
