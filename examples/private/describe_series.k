function summary = describe_series(varargin)
% DESCRIBE_SERIES  One line about a series of measurements.
%   describe_series(VALUES), describe_series(VALUES, DIGITS) and describe_series(..., 'Unit', TEXT)
%   give the number of values and their mean.
p = inputParser;
p.FunctionName = 'describe_series';
p.addRequired('values', @(x) validateattributes(x, {'numeric'}, {'vector', 'finite'}));
p.addOptional('digits', 1, @(x) validateattributes(x, {'double'}, {'scalar', 'nonnegative'}));
p.addParamValue('Unit', 'units', @ischar);
p.parse(varargin{:});

given = p.Results;
count = numel(given.values);
summary = sprintf('%d values, mean %.*f %s', count, given.digits, sum(given.values) / count, ...
                  given.Unit);
