// Keeps the logic library non-empty until the logic folders arrive.
