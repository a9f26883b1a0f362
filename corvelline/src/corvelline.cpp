// The tessaloy transport library. Its modules arrive with the live peer transport.
namespace tessaloy {
int library_version() { return 1; }
}  // namespace tessaloy
