// An empty program: linked against the whole of one library, it shows that
// the library links with what it declares and nothing more.
int main() { return 0; }
