// Carries the shared precompiled header (cmake/zelmora.cmake).
