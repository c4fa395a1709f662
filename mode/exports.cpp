// The shared library's own unit: the mode's code comes whole from the
// filemode_core archive, whose exported symbols carry FILEMODE_EXPORT.
