// Starts the desktop game.
int main() {
    return 0;
}
