% A tour of KORVEX. Run it with: scripts/run examples/tour.k
%
% A statement without a semicolon shows its value. The checks with assert make the tour a test too.

format compact

% ---- The language ----
fprintf('---- The language ----\n');

% Numbers come in arrays, indexed from 1. Operators work element by element.
squares = (1:5) .^ 2
grid = [1 2 3; 4 5 6];
grid(:, end + 1) = sum(grid, 2)
assert(isequal(squares(squares > 10), [16 25]));

% Integer classes saturate, and numbers may be complex.
brightest = uint8(200) + [10 100]
assert((1 + 2i) * (1 - 2i) == 5);

% Cells hold anything, structs hold it by name, and both grow when they are assigned to.
planets = {'Mercury', 'Venus'};
planets{end + 1} = 'Earth'
probe.name = 'Wanderer';
probe.visits(2).planet = planets{2};
probe

% Functions are values. An anonymous one keeps the variables that it names.
prefix = 'to ';
route = cellfun(@(name) [prefix upper(name)], planets, 'UniformOutput', false)

% Loops and conditions.
letters = 0;
for planet = planets
    if strcmp(planet{1}, 'Earth'), break, end
    letters = letters + numel(planet{1});
end
assert(letters == 12);

% An error can be caught, and read with lasterror.
try
    squares(6)
catch
    problem = lasterror;
    fprintf('Caught %s: %s\n', problem.identifier, problem.message);
end

% ---- Text and patterns ----
fprintf('---- Text and patterns ----\n');

% Most text builtins take one text or a cell of them.
names = strtrim({'  Ada ', 'grace  '})
assert(isequal(strcmpi(names, 'Grace'), [false true]));
assert(isequal(strfind('banana', 'ana'), [2 4]));

% A word chooses what regexp returns. Named tokens come back as a struct.
settings = regexp('width=80 height=24', '(?<key>\w+)=(?<value>\d+)', 'names');
settings(2)
fields = regexp('red, green;blue', '[,;] *', 'split')

% A replacement can use the tokens, and compute with them.
swapped = regexprep('lovelace, ada', '(\w+), (\w+)', '$2 $1');
capitalised = regexprep(swapped, '\<\w', '${upper($0)}')
assert(strcmp(capitalised, 'Ada Lovelace'));

% ---- Formatted text ----
fprintf('---- Formatted text ----\n');

% A format repeats until the values are used up, and sscanf reads such text back.
readings = sprintf('%d:%.2f;', [1 2 3; 20.5 21.25 19])
table = sscanf(readings, '%d:%f;', [2 Inf])
assert(table(2, 2) == 21.25);
labels = sprintfc('%03d', [7 42])

% ---- Errors and warnings ----
fprintf('---- Errors and warnings ----\n');

% A warning with an identifier can be silenced, or made an error. The old state restores it.
before = warning('error', 'tour:lowFuel');
try
    warning('tour:lowFuel', 'Only %d%% of the fuel is left.', 5);
catch
    fprintf('Caught: %s\n', lasterr);
end
warning(before);
