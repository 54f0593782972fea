// What a 2D button's events call, with the button.
public delegate void ButtonHandler2D(Button2D button);
