// Placeholder entry point while the app modes are being written.
int main() { return 0; }
