// Entry point; the program flow is being assembled.
int main() { return 0; }
