// The engine layer grows here.
namespace zelmora::engine {
int engineVersion() { return 1; }
}  // namespace zelmora::engine
