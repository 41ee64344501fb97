function heading(title)
% HEADING  Prints the title of a section of the tour.
fprintf('\n---- %s ----\n\n', title);
