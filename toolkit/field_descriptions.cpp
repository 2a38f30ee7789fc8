// TEMPORARY STUB: to be replaced by the real implementation.
